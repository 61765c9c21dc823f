// Runs document commands by id, returning true even for ids it does not handle.
bool CKavDoc::OnCommand(int id)
{
    switch (id) {
    case ID_DOC_FILE_CLOSE:
        // Outside a frame the || short-circuits: CloseAfterFrame() is not called and the file
        // closes at once.
        if (!m_state.run.IsProcessingFrame() || !m_windows.CloseAfterFrame(m_reads))
            m_outputFiles.OnFileClose();
        break;
    }
    return true;
}
