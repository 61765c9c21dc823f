// Closing the last window: OnCloseDocument() once the frame is done.
void CDocumentWindows::CloseLast(CKavDoc& closing) { closing.OutputFiles().OnCloseDocument(); }
