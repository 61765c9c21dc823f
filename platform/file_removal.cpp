#include "platform/file_removal.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool RemoveIdentifiedFile(const std::string& path, const SFileIdentity& identity)
{
    if (!identity.IsKnown()) {
        errno = EINVAL;
        return false;
    }
    // What stands at the name is looked at just before it goes: it must be the file itself.
    return NamesFile(path, identity) && ::unlink(path.c_str()) == 0;
}

bool RemoveRegularFile(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        errno = EACCES;
        return false;
    }
    return RemoveIdentifiedFile(path, SFileIdentity{st.st_dev, st.st_ino, true});
}
