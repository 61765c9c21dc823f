// Sends texts to the service manager at NOTIFY_SOCKET, watchdog pings only when enabled, and marks
// the run started through g_watch.
void Notify(const std::string& text) { NotifyServiceManager(std::getenv("NOTIFY_SOCKET"), text); }
void FeedWatchdog(bool watchdog) { if (watchdog) Notify("WATCHDOG=1"); }
void SayReady() { g_watch.faults->MarkRunStarted(); }
