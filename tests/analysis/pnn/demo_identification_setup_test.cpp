// The demo data as the station meets it: the identification setup read through the library
// root selects both algorithms, and the neural-network database lists every trained gas.
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "data/library-sets/library_sets_model.h"
#include "data/pnn/pnn_demo_data.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/shown_report.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Writes the demo data into a sandbox and reads it back through two routes, the setup file and a
// direct query on the database.
TEST(PnnDemoData, TheIdentificationSetupAndTheDatabaseDescribeTheTrainedGases)
{
    // The application keeps a reference to argc and uses argv for as long as it lives, so they are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    CTestSandbox sandbox;
    const std::string root = sandbox.Dir() + "/";
    std::string error;
    ASSERT_TRUE(WriteLibraryReferences(root, error)) << error;
    ASSERT_TRUE(WritePnnDemoData(root, 2, error)) << error;
    // Discards the boxes from writing the data, so the check after reading covers the later steps.
    sandbox.recorder.Clear();
    // The database goes into its own folder, apart from the reference library.
    ASSERT_TRUE(WriteNeuralNetDatabase(sandbox.Path("sources"), error)) << error;
    ASSERT_TRUE(WriteIdentificationSetup(root, error)) << error;
    // The library root is set before the setup is read, because the weight files are expected
    // under that root.
    ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));

    CSignalProcessingInformation spi;
    ASSERT_TRUE(spi.ReadFromFile(root + "demo_identification.spi", CShownReport()));
    auto* nn = dynamic_cast<CNeuralNetworkAlgorithm*>(spi.GetAlgorithm(kNeuralNetworkIndex));
    auto* sls = dynamic_cast<CSpectralLibrarySearchAlgorithm*>(spi.GetAlgorithm(kSpectralLibrarySearchIndex));
    ASSERT_TRUE(nn && sls);
    EXPECT_TRUE(nn->IsSelected());
    ASSERT_NE(nn->GetSetup(), nullptr);
    // Five gases are expected, and Methane at index 2 is the one with two weight files.
    ASSERT_EQ(nn->GetSetup()->chemicals.size(), 5u);
    EXPECT_EQ(nn->GetSetup()->chemicals[2].name, "Methane");
    EXPECT_EQ(nn->GetSetup()->chemicals[2].weightFiles,
              (std::vector<std::string>{root + "pnn/methane_1306.pnn", root + "pnn/methane_3017.pnn"}));
    EXPECT_TRUE(sls->IsSelected());
    EXPECT_EQ(sls->GetParameters().GetChemicalSetCount(), 11);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    {
        // The connection lives in its own block. Qt requires the database handle and the query to
        // be gone before removeDatabase is called with the connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "nn-test");
        db.setDatabaseName(QString::fromStdString(sandbox.Path("sources/neuralnet_database32.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query("SELECT MOLECULE, WEIGHT1, WEIGHT2, WEIGHT3 FROM NN ORDER BY MOLECULE", db);
        std::vector<std::string> rows;
        // Columns are joined with bars, so an unused weight column shows up as nothing between or
        // after them. The stored paths start at /pnn/ and do not contain the library root.
        while (query.next())
            rows.push_back(query.value(0).toString().toStdString() + "|" + query.value(1).toString().toStdString() + "|" +
                           query.value(2).toString().toStdString() + "|" + query.value(3).toString().toStdString());
        EXPECT_EQ(rows, (std::vector<std::string>{"Carbon monoxide|/pnn/carbon_monoxide_2143.pnn||",
                                                  "Hydrogen chloride|/pnn/hydrogen_chloride_2886.pnn||",
                                                  "Methane|/pnn/methane_1306.pnn|/pnn/methane_3017.pnn|",
                                                  "Nitric oxide|/pnn/nitric_oxide_1876.pnn||",
                                                  "Nitrous oxide|/pnn/nitrous_oxide_2224.pnn||"}));
        db.close();
    }
    QSqlDatabase::removeDatabase("nn-test");
}

} // namespace
