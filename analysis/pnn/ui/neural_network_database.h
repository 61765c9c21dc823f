#pragma once
// The neural-network database (data source "neuralnet_database32": an SQLite file in the data
// sources folder, table "NN" with the text columns MOLECULE, WEIGHT1, WEIGHT2, WEIGHT3) as the
// setup dialog reads it: CNNAvailMols lists the molecules, CNNMolSet gives one molecule's
// standard weight files. The file is only read (a missing file is not created).
//
// A weight path of the database is relative to the reference library root: one leading '/' or
// '\' is dropped, '\' reads as '/', and the root is put in front.

#include <string>
#include <vector>

inline constexpr char kNeuralNetworkDataSource[] = "neuralnet_database32";

// "Select Molecule From NN Order By Molecule".
class CNNAvailMols {
public:
    CNNAvailMols();
    ~CNNAvailMols();
    // Opens the data source and runs the query (again when open); false when either fails.
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close();
    // MOLECULE of every row, in query order.
    const std::vector<std::string>& GetMolecules() const { return m_molecules; }

private:
    std::string m_connection;
    bool m_open = false;
    std::vector<std::string> m_molecules;
};

// Table "NN" filtered by "Molecule = ?", requeried whenever the parameter changes.
class CNNMolSet {
public:
    static constexpr std::size_t kParameterSize = 30;

    CNNMolSet();
    ~CNNMolSet();
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close();
    // Sets the parameter and runs the query: false when it fails. Without a matching row the
    // fields are empty (and MOLECULE then differs from the name asked for).
    bool Requery(const std::string& molecule);

    std::string m_MOLECULE;
    std::string m_WEIGHT1;
    std::string m_WEIGHT2;
    std::string m_WEIGHT3;
    std::string m_MoleculeIDParam;

    // The non-empty WEIGHT1..WEIGHT3, in that order, as full paths under the root.
    std::vector<std::string> GetWeightPaths(const std::string& referenceLibraryRoot) const;

private:
    std::string m_connection;
    bool m_open = false;
};
