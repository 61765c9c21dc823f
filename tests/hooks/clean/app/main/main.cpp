// The program's main chooses its services; a global here is allowed.
namespace {
int g_exitStatus = 0;
}
void InstallSignalHandlers();
int main() { return g_exitStatus; }
