// A class of a library without Qt's SQL module that names its header all the same: its own
// library could not compile it, so the count must not read it.
#pragma once
#include <QSqlDatabase>
#include <QString>

class CSqlUser
{
public:
    QString Name() const;

private:
    QSqlDatabase m_database;
};
