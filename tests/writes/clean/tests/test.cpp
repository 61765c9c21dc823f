// Tests are not product code.
void Fixture(const char* path) { std::ofstream(path) << "x"; }
