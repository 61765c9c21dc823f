/*
 * Steps from questions to editors to database, yielding null at the first missing link.
 */
#include "processing/cls_setup/chemical_record_set.h"

#include "platform/user_questions.h"

IChemicalRecordSet* ChemicalDatabaseOf(const IUserQuestions* questions)
{
    const CUserEditors* editors = questions ? questions->Editors() : nullptr;
    return editors ? editors->Find<IChemicalRecordSet>() : nullptr;
}
