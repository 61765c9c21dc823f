// Reads the data source folder through the machine profile, uncached, on each call.
std::string GetDataSourceFolder()
{
    return GetMachineProfileString("DataSources", "Folder");
}
