#pragma once
// The chemical setup dialogs as the CLS setup's editor: "Chemical Setup" run on a copy of the
// setup, with the chemical reference database of the station.

#include "processing/cls_setup/cls_setup_editor.h"

#include <functional>

class CChemicalDatabase;
class QWidget;

class CClsSetupDialogs : public IClsSetupEditor {
public:
    // The dialogs' parent is asked for at each edit (null: none).
    CClsSetupDialogs(CChemicalDatabase& database, std::function<QWidget*()> parent = {});
    bool Edit(CClsSetupDialogData& data, const CProcessingSourceParameters* sourceParameters) override;

private:
    CChemicalDatabase& m_database;
    std::function<QWidget*()> m_parent;
};
