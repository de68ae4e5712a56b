#include "test_authority.h"

#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>

namespace wv {

bool TrustAuthority(const std::string& certificate, bool trust) {
    std::ifstream in(certificate, std::ios::binary);
    const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (der.empty())
        return false;
    HCERTSTORE root =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (root == nullptr)
        return false;
    PCCERT_CONTEXT added = nullptr;
    bool done = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING,
                                                 reinterpret_cast<const BYTE*>(der.data()),
                                                 static_cast<DWORD>(der.size()),
                                                 CERT_STORE_ADD_REPLACE_EXISTING, &added) != FALSE;
    if (done && !trust)
        done = CertDeleteCertificateFromStore(added) != FALSE; // frees the context too
    else if (added != nullptr)
        CertFreeCertificateContext(added);
    CertCloseStore(root, 0);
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
