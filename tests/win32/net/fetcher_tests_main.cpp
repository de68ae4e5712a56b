// The fetcher tests' program. Besides running the tests it trusts or distrusts the test
// authority in the current user's root store ("--trust FILE", "--distrust FILE", FILE being the
// authority's DER certificate), which the tests ask of a process of their own: a process's chain
// engine reads the stores once, so an authority added by the process that checks the chains would
// not be seen by it.
#include "test_authority.h"

#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--trust") == 0)
        return wv::TrustAuthority(argv[2], true) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--distrust") == 0)
        return wv::TrustAuthority(argv[2], false) ? 0 : 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
