// Books a finished file frame by handing it to the writer's own accounting.
void FileFrameDone(CFrameWriter& writer) { writer.AccountFrame(); }
