// The writer itself may open files for writing.
int Create(const char* name) { return ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666); }
