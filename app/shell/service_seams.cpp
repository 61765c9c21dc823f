#include "app/shell/service_seams.h"

#include "app/shell/main_frame_macro_host.h"

#include "platform/string_table.h"
#include "platform/user_interaction.h"

namespace {
const CStringTableRegistration kTexts{{59215, "Cannot open the document."}};
} // namespace

bool CNoDocuments::OpenDocumentFile(const std::string& path)
{
    (void)path;
    ShowMessage(LoadStringResource(59215));
    return false;
}

CServiceSeams::CServiceSeams()
    : documents(std::make_unique<CNoDocuments>()),
      macroInterpreter(std::make_unique<CStationMacroInterpreter>()),
      stationDefinitionFile(std::make_unique<CUnopenedStationDefinitionFile>())
{
}
