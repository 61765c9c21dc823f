#include "app/bus/sorvane_document_service.h"
#include "app/shell/kav_app.h"

int main(int argc, char** argv) { return SorvaneMain(argc, argv, std::make_unique<CStationDesktopBus>()); }
