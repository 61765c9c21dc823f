#pragma once
// What the chemical setup dialog tests share: a small chemical database (benzene in full,
// nitrous oxide with its reference file below a leading backslash, toluene with NULL cells),
// the reference library root, processing-source parameters with a 200 m path, the lists the
// dialogs work on, and reading which control has the focus.

#include "core/spectra/processing_source_parameters.h"
#include "core/util/file_locations.h"
#include "setup/chemical-database/chemical_database.h"
#include "setup/chemical-setup/preliminary_cls_setup.h"
#include "tests/setup/chemical-database/test_chemical_database.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>

#include <gtest/gtest.h>

struct SetupDialogFixture {
    CTestSandbox box;
    std::string root = box.Path("lib/");
    CProcessingSourceParameters parameters;
    CChemicalDatabase database;
    CPreliminaryClsSetupList chemicals;
    CSpectralRegionList regions;

    SetupDialogFixture()
    {
        UseDataSourceFolder(box.Path("sources"));
        TestChemicalRow nitrousOxide = {{"MOLECULE", "Nitrous oxide"}, {"REF_FILE", "\\RefFile\\n2o.dat"},
                                        {"CAS_NUM", "10024-97-2"},   {"MOL_MASS", 44.013},
                                        {"CPL_PROD", 100.0},         {"REJ_RATIO", 3.0},
                                        {"TRIG_ALARM", 100.0},       {"WARN_ALARM", 50.0},
                                        {"M_VALUE", 2.0},            {"N_VALUE", 3.0},
                                        {"REGN_1S", 2190.0},         {"REGN_1E", 2260.0}};
        TestChemicalRow toluene = {{"MOLECULE", "Toluene"}, {"REF_FILE", "RefFile/toluene.dat"}};
        std::string error;
        EXPECT_TRUE(WriteTestChemicalDatabase(box.Path("sources/molvex2_database32.sqlite"),
                                              {FullTestChemical("Benzene", "RefFile/benzene.dat"), nitrousOxide,
                                               toluene},
                                              "3.1", error))
            << error;
        CFileLocations locations;
        auto entries = locations.MakeWorkingCopy();
        entries[CFileLocations::kReferenceLibraryRoot].currentFolder = box.Path("lib");
        entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
        EXPECT_TRUE(locations.StoreWorkingCopy(entries));
        parameters.Acquisition().Site().SetRoundTripPathLength(200);
    }

    // A chemical of the setup as the database has it: state 0 once compared.
    CPreliminaryClsSetup NitrousOxide(std::vector<CRegionInfo> entries = {{2190, 2260, 0, "C"}}) const
    {
        CPreliminaryClsSetup entry("Nitrous oxide", "10024-97-2", 44.013f, root + "RefFile/n2o.dat", 100.0f, 50.0f,
                                   {}, 100.0f, 3.0f, 2, 3, 0.0f, 0);
        entry.GetRegions() = std::move(entries);
        entry.UpdateAnalyteFlag();
        return entry;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const CPreliminaryClsSetup& c : chemicals) names.push_back(c.GetName());
        return names;
    }
};

// The number of the control that has the focus within the dialog, or -1.
inline int FocusedControl(const QWidget* dialog)
{
    QWidget* widget = dialog->focusWidget();
    while (widget && !widget->objectName().startsWith("control")) widget = widget->parentWidget();
    return widget ? widget->objectName().mid(7).toInt() : -1;
}

// Whether the focused edit (or combo box edit) has its whole text selected.
inline bool FocusedTextSelected(const QWidget* dialog)
{
    QWidget* widget = dialog->focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
    return edit && edit->selectedText() == edit->text();
}

inline std::string ArtifactPath(const std::string& name)
{
    const std::string folder = std::string(SORVANE_BUILD_DIR) + "/artifacts";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

#include <QDialog>
#include <QTimer>

#include <functional>

// Runs the action on the next modal dialog of that kind once it shows (the dialog's own
// event loop runs it); the action ends the dialog.
template <class T>
void OnNextModal(std::function<void(T&)> action)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start(10);
}

// Ends every modal dialog still open when the guard's time is up (a test that went wrong
// fails instead of hanging); destroying the guard cancels it.
struct ModalGuard {
    QObject context;
    explicit ModalGuard(int ms = 20000)
    {
        QTimer::singleShot(ms, &context, [] {
            ADD_FAILURE() << "a modal dialog was left open";
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
    }
};
