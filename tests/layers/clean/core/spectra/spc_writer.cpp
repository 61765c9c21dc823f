// Said in a comment only: ShowMessage("text") is no call. The status log is no user either.
void Log(const std::string& text)
{
    WriteStatusLog(text);
}
