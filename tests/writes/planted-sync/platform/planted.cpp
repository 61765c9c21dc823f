// A thread that syncs a file another wrote, opening it again by name (refused), beside the same
// sync handed to the writer (not).
int SyncForTheWriter(const std::string& path, const SFileIdentity& identity)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int failed = ::fsync(fd) != 0 || ::fdatasync(fd) != 0;
    return failed + SyncNamedFile(path, identity);
}
