#!/usr/bin/python3
"""A network share whose server takes its time, as FUSE makes one: a
read-only folder of the files given, each look-up and read below its root
answered after DELAY_MS, or never (DELAY_MS -1). The asking thread sleeps
inside the kernel meanwhile, as it does on a real share, where no signal
and no exit of its process ends the wait.

Usage: fuse_share.py MOUNTPOINT DELAY_MS LIFETIME_S LOG NAME=CONTENT...
Prints "ready PID" once mounted, appends "open NAME" to LOG for each open. After
LIFETIME_S seconds the server goes: the kernel then fails every request
still waiting, and the mount point is left for the caller to detach.
Needs /dev/fuse, root, and Debian's python3-fusepy.
"""
import errno
import os
import stat
import sys
import threading
import time

import fusepy


class Share(fusepy.Operations):
    def __init__(self, delay_ms, files, log):
        self.delay = delay_ms / 1000 if delay_ms >= 0 else None
        self.files = {"/" + name: content.encode() for name, content in files.items()}
        self.log = log
        self.never = threading.Event()

    def wait(self):
        if self.delay is None:
            self.never.wait()  # the server has gone quiet
        else:
            time.sleep(self.delay)

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_atime=now, st_mtime=now, st_ctime=now)
        self.wait()
        if path not in self.files:
            raise fusepy.FuseOSError(errno.ENOENT)
        return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=len(self.files[path]), st_atime=now,
                    st_mtime=now, st_ctime=now)

    def readdir(self, path, fh):
        self.wait()
        return [".", ".."] + [name[1:] for name in self.files]

    def open(self, path, flags):
        self.wait()
        if path not in self.files:
            raise fusepy.FuseOSError(errno.ENOENT)
        with open(self.log, "a") as log:
            log.write(f"open {path[1:]}\n")
        return 0

    def read(self, path, size, offset, fh):
        self.wait()
        return self.files[path][offset:offset + size]


def main():
    mount, delay, lifetime, log = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    files = dict(arg.split("=", 1) for arg in sys.argv[5:])

    def announce():
        while not os.path.ismount(mount):
            time.sleep(0.02)
        print(f"ready {os.getpid()}", flush=True)

    def end():
        time.sleep(lifetime)
        os._exit(0)  # /dev/fuse closes: the kernel aborts what still waits

    threading.Thread(target=announce, daemon=True).start()
    threading.Thread(target=end, daemon=True).start()
    # No kernel cache: every look-up reaches the server, as on a share
    # that has just gone.
    fusepy.FUSE(Share(delay, files, log), mount, foreground=True, ro=True, attr_timeout=0, entry_timeout=0,
                direct_io=True)


if __name__ == "__main__":
    main()
