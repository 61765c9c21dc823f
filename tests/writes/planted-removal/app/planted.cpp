// Files removed by their name (refused), and the same removal through the writer (not).
void Remove(const std::string& path, QFile& file, const SFileIdentity& identity)
{
    ::unlink(path.c_str());
    std::filesystem::remove(path);
    std::filesystem::remove_all(path);
    QFile::remove(QString::fromStdString(path));
    file.remove();
    const bool gone = RemoveIdentifiedFile(path, identity) || RemoveRegularFile(path);
    text.remove(0, 1);
    queue.erase(std::remove(queue.begin(), queue.end(), path), queue.end());
}
