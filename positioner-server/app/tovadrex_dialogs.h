#pragma once
// The Move To Position dialog, the Send Command dialog and the About box.

#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;

class CPositionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPositionDialog(float azimuth = 0.0f, float elevation = 0.0f, QWidget* parent = nullptr);
    float Azimuth() const { return m_azimuth; }
    float Elevation() const { return m_elevation; }
    QLineEdit* AzimuthEdit() const { return m_azimuthEdit; }
    QLineEdit* ElevationEdit() const { return m_elevationEdit; }
    // Checks both fields; a bad one gets a box and the focus, its text selected.
    bool Validate();
    void accept() override;

private:
    bool ReadField(QLineEdit* edit, double low, double high, float& out);
    QLineEdit* m_azimuthEdit;
    QLineEdit* m_elevationEdit;
    float m_azimuth;
    float m_elevation;
};

class CCommandStringDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 80;
    explicit CCommandStringDialog(QWidget* parent = nullptr);
    QString Command() const;
    QLineEdit* CommandEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    QString VersionText() const;

private:
    QLabel* m_version;
};

// Keys 0 to 7: company name, file description, file version, internal name, legal notice,
// original file name, product name, product version; "Error" for any other key.
QString GetVersionInfoString(int key);
