#include "processing/cls_setup/chemical_record_set.h"

namespace {
IChemicalRecordSet* g_recordSet = nullptr;
bool g_messagesAllowed = true;
} // namespace

IChemicalRecordSet* GetChemicalRecordSet()
{
    return g_recordSet;
}

void SetChemicalRecordSet(IChemicalRecordSet* recordSet)
{
    g_recordSet = recordSet;
}

bool GetDatabaseMessagesAllowed()
{
    return g_messagesAllowed;
}

void SetDatabaseMessagesAllowed(bool allowed)
{
    g_messagesAllowed = allowed;
}
