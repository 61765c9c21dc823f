#pragma once
// The View Title dialog: which elements view titles show (the document's file name, the
// retroreflector location name). At least one must stay selected.

#include <QDialog>

class QCheckBox;

class CViewTitleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CViewTitleDialog(QWidget* parent = nullptr);

    // Set before running, read after OK.
    bool m_bIncludeDocumentFileName = false;
    bool m_bIncludeRetroLocationName = false;

    int exec() override;
    void accept() override;

private:
    QCheckBox* m_fileName;
    QCheckBox* m_locationName;
};
