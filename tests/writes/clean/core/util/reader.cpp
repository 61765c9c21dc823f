// Reads, and writes through the writer: nothing to report.
bool Reader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    CFile made;
    return made.OpenTemporaryFor(path, 0) && WriteFileAtomically(path, "text");  // no std::ofstream here
}
