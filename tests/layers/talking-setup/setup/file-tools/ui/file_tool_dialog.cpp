// Answers OK with a message box and does nothing else, neither writing nor closing.
void CFileToolDialog::OnOK()
{
    ShowMessage("The file was not written.");
}
