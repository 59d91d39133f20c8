// GoogleTest and GoogleMock, which every test source includes (see
// Standard.h).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
