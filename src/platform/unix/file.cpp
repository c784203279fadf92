#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path.h"

namespace velinfo {

FilePtr OpenOutsideFile(const std::filesystem::path& name, FileMode)
{
    // A name cut short at a NUL byte would be another file.
    if (name.native().find('\0') != std::string::npos)
        return nullptr;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > kMaxOutsideFileSize ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FilePtr file(fdopen(fd, "r"));
    if (!file)
        close(fd);
    return file;
}

FilePtr OpenOutsideFile(const wxString& name, FileMode mode) { return OpenOutsideFile(PathOf(name), mode); }

}  // namespace velinfo
