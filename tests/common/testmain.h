#pragma once
// Every test class of a folder registers itself here; the folder's one executable runs them all.
#include <QObject>
#include <functional>
#include <memory>

namespace pellorinTest {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool registerTestClass(const char *name, Factory factory);
} // namespace pellorinTest

#define PELLORIN_TEST_CLASS(Class)                                                                                     \
    static const bool registered##Class =                                                                              \
        ::pellorinTest::registerTestClass(#Class, [] { return std::unique_ptr<QObject>(new Class); });
