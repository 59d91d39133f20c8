// Qt's test helpers, which most application tests include (see Standard.h).
#pragma once

#include <QSignalSpy>
#include <QTest>
