#pragma once
// Skips a window test when the Samba test network is missing, except under CI, where it must be
// there.

#include <QTest>
#include <string>

#include "tests/support/TestNet.h"

#define REQUIRE_TESTNET_QT()                                                               \
  do {                                                                                     \
    const auto& net_ = ::lan::test::TestNet::Get();                                        \
    if (!net_.available()) {                                                               \
      const std::string why_ = "test network missing: " + net_.reason();                   \
      if (::lan::test::UnderCi()) QFAIL(why_.c_str());                                     \
      QSKIP(why_.c_str());                                                                 \
    }                                                                                      \
  } while (0)
