#pragma once
// What the application shell asks of the chemical database at start-up and in the About box:
// open its two recordsets and read its version. The shell's tests install fakes.

#include <string>

class IChemicalDatabase {
public:
    enum OpenResult { Opened, NotOpened, DatabaseError };
    virtual ~IChemicalDatabase() = default;
    // The chemical-name recordset ("Select Molecule From Molvex Order By Molecule"). On
    // DatabaseError the two texts hold the error and the driver's details.
    virtual OpenResult OpenAvailableChemicals(std::string& errorText, std::string& driverText) = 0;
    // The one-chemical recordset with the filter "Molecule = ?".
    virtual OpenResult OpenChemicalRecord(std::string& errorText, std::string& driverText) = 0;
    virtual void Close() = 0;
    // The database's "Version" property; false when it cannot be read.
    virtual bool GetVersion(std::string& version) = 0;
};
