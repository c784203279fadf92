#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velinfo {

FilePtr OpenOutsideFile(const std::string& nativeName, FileMode)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(nativeName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

FilePtr OpenOutsideFile(const wxString& name, FileMode mode)
{
    const wxCharBuffer native = name.fn_str();
    if (!native.data() || (native.length() == 0 && !name.empty()))
        return nullptr;  // not representable in the file system's encoding
    return OpenOutsideFile(std::string(native.data(), native.length()), mode);
}

}  // namespace velinfo
