// Answers OK with a message that no region is chosen, without testing a selection.
void CRegionMapDialog::OnOK()
{
    ShowMessage("No region is chosen.");
}
