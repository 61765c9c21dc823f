// Sends the document two commands, the first by name, then 32794.
void Setup(Windows& windows, Document& document)
{
    windows.SendCommand(document, ID_WINDOW_ALIGNMENT);
    windows.SendCommand(document, 32794);
}
