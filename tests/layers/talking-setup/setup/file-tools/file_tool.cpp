// Shows a status message naming the path and returns true; nothing is written here.
bool WriteSpectrumFile(const std::string& path)
{
    ShowStatusMessage("Creating " + path, true);
    return true;
}
