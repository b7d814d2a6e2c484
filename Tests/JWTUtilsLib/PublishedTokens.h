#pragma once

#include "Base64.h"
#include "Base64Encoder.h"
#include "JwtAlgorithm.h"
#include "PublicKey.h"

#include <string>
#include <vector>

/** A token that others have published, and the key that verifies it. */
struct PublishedToken
{
    std::string pem;
    std::string text;
    CryptoKey::PublicKey key{pem};
};

/** The PEM form of the key whose DER form `start` (in base64) begins and `rest` goes on with. */
inline std::string Pem(const std::string& start, const std::string& rest)
{
    std::string text = OpenSsl::Base64(Base64Encoder::Decode(start) + rest);
    for (std::size_t at = 64; at < text.size(); at += 65) {
        text.insert(at, 1, '\n');
    }
    return "-----BEGIN PUBLIC KEY-----\n" + text + "\n-----END PUBLIC KEY-----\n";
}

/** As published, but that a key's numbers are joined to its PEM form. RFC 7515, appendices A.2 to A.4. */
inline const std::vector<PublishedToken>& PublishedTokens()
{
    constexpr auto kNumber = JwtUtils::DecodeSegment;
    // What comes before the numbers of the JSON Web Keys and, for RSA, after them: the exponent is always 65537.
    const std::string rsa = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA";
    const std::string p256 = "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE";
    const std::string p521 = "MIGbMBAGByqGSM49AgEGBSuBBAAjA4GGAAQ=";
    const std::string e{"\2\3\1\0\1", 5};
    static const std::vector<PublishedToken> tokens = {
        // clang-format off
        {Pem(rsa, kNumber("ofgWCuLjybRlzo0tZWJjNiuSfb4p4fAkd_wWJcyQoTbji9k0l8W26mPddxHmfHQp-Vaw-4qPCJrcS2mJPMEzP1Pt0Bm4d4QlL-yRT-SFd2lZS-pCgNMsD1W_YpRPEwOWvG6b32690r2jZ47soMZo9wGzjb_7OMg0LOL-bSf63kpaSHSXndS5z5rexMdbBYUsLA9e-KXBdQOS-UTo7WTBEMa2R2CapHg665xsmtdVMTBQY4uDZlxvb3qCo5ZwKh9kG4LT6_I5IhlJH7aGhyxXFvUK-DWNmoudF8NAco9_h9iaGNj8q2ethFkMLs91kzk2PAcDTW9gb54h4FRWyuXpoQ") + e), "eyJhbGciOiJSUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ.cC4hiUPoj9Eetdgtv3hF80EGrhuB__dzERat0XF9g2VtQgr9PJbu3XOiZj5RZmh7AAuHIm4Bh-0Qc_lF5YKt_O8W2Fp5jujGbds9uJdbF9CUAr7t1dnZcAcQjbKBYNX4BAynRFdiuB--f_nZLgrnbyTyWzO75vRK5h6xBArLIARNPvkSjtQBMHlb1L07Qe7K0GarZRmB_eSN9383LcOLn6_dO--xi12jzDwusC-eOkHWEsqtFZESc6BfI7noOPqvhJ1phCnvWh6IeYI2w9QOYEUipUTI8np6LbgGY9Fs98rqVt5AXLIhWkWywlVmtVrBp0igcN_IoypGlUPQGe77Rw"},
        {Pem(p256, kNumber("f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU") + kNumber("x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0")), "eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ.DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q"},
        {Pem(p521, kNumber("AekpBQ8ST8a8VcfVOTNl353vSrDCLLJXmPk06wTjxrrjcBpXp5EOnYG_NjFZ6OvLFV1jSfS9tsz4qUxcWceqwQGk") + kNumber("ADSmRA43Z1DSNx_RvcLI87cdL07l6jQyyBXMoxVg_l2Th-x3S1WDhjDly79ajL4Kkd0AZMaZmh9ubmf63e3kyMj2")), "eyJhbGciOiJFUzUxMiJ9.UGF5bG9hZA.AdwMgeerwtHoh-l192l60hp9wAHZFVJbLfD_UxMi70cwnZOYaRI1bKPWROc-mZZqwqT2SI-KGDKB34XO0aw_7XdtAG8GaSwFKdCAPZgoXD2YBJZCPEX3xKpRwcdOO8KpEHwJjyqOgzDO7iKvU8vcnwNrmxYbSW9ERBXukOXolLzeO_Jn"},
        // clang-format on
    };
    return tokens;
}
