// main() of every application benchmark: the text tables and Qt resources
// want the application object, and texts are measured in English.
#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pelk::Strings::setLanguage(pelk::AppLanguage::english);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
