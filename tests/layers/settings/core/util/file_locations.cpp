// Returns one fixed folder and consults no profile or setting.
std::string Folder()
{
    return "/srv/";
}
