// Made files opened again by name (refused), and the same flags handed to the writer (not).
void Reopen(const std::string& path, CFile& file, const SFileIdentity& identity)
{
    std::ofstream log(path, std::ios::app);
    file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::modeNoFollow);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW);
    const bool same = file.OpenIdentified(path, CFile::modeReadWrite, identity) && file.OpenMade(path, CFile::modeWrite);
    const int again = ReopenIdentifiedFile(path, O_WRONLY | O_APPEND, identity);
    const bool kept = file.OpenExisting(path, CFile::modeReadWrite | CFile::shareDenyWrite, nullptr);
}
