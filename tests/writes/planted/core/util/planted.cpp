// Each kind of raw write open once, and reads that are none.
void Planted(const char* path)
{
    int fd = ::open(path, O_WRONLY | O_CREAT, 0644);
    std::ofstream out(path, std::ios::app);
    std::ofstream(path) << "x";
    file.Open(path, CFile::modeCreate | CFile::modeWrite);
    std::FILE* f = std::fopen(path, "w");
    qfile.open(QIODevice::ReadWrite);
    std::ifstream in(path);
    std::FILE* r = std::fopen(path, "rb");
    // std::ofstream mentioned in a comment
}
