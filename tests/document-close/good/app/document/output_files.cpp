// Routes the file-close command into OnCloseDocument(), which does nothing here.
void COutputFiles::OnFileClose()
{
    OnCloseDocument();
}

void COutputFiles::OnCloseDocument() {}
