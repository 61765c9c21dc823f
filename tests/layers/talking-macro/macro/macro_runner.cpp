// Shows an error box naming the path, then returns false whatever the path.
bool RunMacro(const std::string& path)
{
    ShowMessage("Error opening " + path);
    return false;
}
