#include "test_authority.h"

#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace wv {

namespace {

HCERTSTORE OpenUsersRoot() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
}

// The copy of certificate that the store holds, or null.
PCCERT_CONTEXT FindIn(HCERTSTORE store, PCCERT_CONTEXT certificate) {
    return CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate,
                                      nullptr);
}

} // namespace

bool TrustAuthority(const std::string& certificate, bool trust) {
    std::ifstream in(certificate, std::ios::binary);
    const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (der.empty())
        return false;
    PCCERT_CONTEXT authority =
        CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                     static_cast<DWORD>(der.size()));
    if (authority == nullptr)
        return false;
    bool done = false;
    if (trust) {
        if (HCERTSTORE root = OpenUsersRoot()) {
            done = CertAddCertificateContextToStore(
                       root, authority, CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
            CertCloseStore(root, 0);
        }
    } else {
        // Wine's store forgets a deleted certificate only until it is opened again; its registry
        // key (the store's layout: the certificate's SHA-1 hash in upper-case hex) goes for good.
        BYTE hash[20];
        DWORD size = sizeof hash;
        if (CertGetCertificateContextProperty(authority, CERT_SHA1_HASH_PROP_ID, hash, &size)) {
            std::string key = "Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
            for (DWORD i = 0; i < size; ++i) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02X", hash[i]);
                key += digits;
            }
            const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
            done = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
        }
    }
    // What another process will find: the store as it is kept, opened again.
    if (done) {
        if (HCERTSTORE root = OpenUsersRoot()) {
            PCCERT_CONTEXT held = FindIn(root, authority);
            done = (held != nullptr) == trust;
            if (held != nullptr)
                CertFreeCertificateContext(held);
            CertCloseStore(root, 0);
        } else {
            done = false;
        }
    }
    CertFreeCertificateContext(authority);
    return done;
}

bool TrustAuthorityInOwnProcess(const std::string& certificate, bool trust) {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length == 0 || length >= sizeof program)
        return false;
    std::string command = std::string("\"") + program + "\" " + (trust ? "--trust" : "--distrust") +
                          " \"" + certificate + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status == 0;
}

} // namespace wv
