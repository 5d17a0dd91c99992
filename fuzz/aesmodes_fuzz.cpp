// The cipher modes with a random key size, mode, padding, IV and data, fed in random pieces:
// the pieces give the one-call output, OpenSSL gives the same cipher text, and decryption
// returns the plain text. The input read as cipher text decrypts the same in pieces and whole.
// Passes fed whole run on the processor's AES engine (AES-NI where it has it), passes fed in
// pieces on the portable one, so every comparison of the two also compares the engines.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto/aes.h"
#include "crypto/aesengine.h"
#include "crypto/aesmodes.h"
#include "fuzz/fuzzsupport.h"

namespace {

using Bytes = std::vector<unsigned char>;
using fuzzsupport::Require;

struct Pass {
    int result = AesOk;
    Bytes output;
};

struct Setup {
    int mode = AesModeEcb;
    int padding = AesPaddingNone;
    unsigned char iv[16] = {};
    Bytes key;
};

bool IsBlockMode(int mode) {
    return mode == AesModeEcb || mode == AesModeCbc;
}

// One pass over data, handed over in pieces of the given sizes (repeated as needed); a single
// piece size of 0 means one call with everything.
Pass RunPass(const Setup& setup, bool bEncrypt, const Bytes& data,
             const std::vector<std::size_t>& pieces) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    AesInitContext(setup.mode, setup.padding, setup.iv, &context);
    const bool bDecryptSchedule = !bEncrypt && IsBlockMode(setup.mode);
    const auto nKey = static_cast<unsigned>(setup.key.size());
    Require((bDecryptSchedule ? AesSetDecryptKey(setup.key.data(), nKey, &context)
                              : AesSetEncryptKey(setup.key.data(), nKey, &context)) == AesOk);
    Require((bEncrypt ? AesEncryptReset(&context) : AesDecryptReset(&context)) == AesOk);

    Pass pass;
    pass.output.resize(data.size() + 32);
    std::size_t nDone = 0;
    std::size_t nWritten = 0;
    for (std::size_t i = 0; nDone < data.size(); ++i) {
        std::size_t nPiece = pieces.empty() ? 0 : pieces[i % pieces.size()];
        if (nPiece == 0 || nPiece > data.size() - nDone) {
            nPiece = data.size() - nDone;
        }
        const unsigned nBefore = context.pendingCount;
        unsigned nOut = 0;
        const auto nIn = static_cast<unsigned>(nPiece);
        pass.result = bEncrypt ? AesEncryptUpdate(&context, data.data() + nDone, nIn,
                                                  pass.output.data() + nWritten, &nOut)
                               : AesDecryptUpdate(&context, data.data() + nDone, nIn,
                                                  pass.output.data() + nWritten, &nOut);
        Require(pass.result == AesOk);
        Require(nOut <= nBefore + nIn && nOut % 16 == 0 && context.pendingCount <= 16);
        nDone += nPiece;
        nWritten += nOut;
    }
    unsigned nFinal = 0;
    pass.result = bEncrypt ? AesEncryptFinal(&context, pass.output.data() + nWritten, &nFinal)
                           : AesDecryptFinal(&context, pass.output.data() + nWritten, &nFinal);
    if (pass.result != AesOk) {
        pass.output.clear();
        return pass;
    }
    Require(nFinal <= 16);
    pass.output.resize(nWritten + nFinal);
    return pass;
}

Pass RunPiecedPass(const Setup& setup, bool bEncrypt, const Bytes& data,
                   const std::vector<std::size_t>& pieces) {
    crypto::ForcePortableAes(true);
    const Pass pass = RunPass(setup, bEncrypt, data, pieces);
    crypto::ForcePortableAes(false);
    return pass;
}

const EVP_CIPHER* OpenSslCipher(int mode, std::size_t nKeyBytes) {
    using CipherOf = const EVP_CIPHER* (*)();
    static const CipherOf kCiphers[4][3] = {
        {EVP_aes_128_ecb, EVP_aes_192_ecb, EVP_aes_256_ecb},
        {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc},
        {EVP_aes_128_ofb, EVP_aes_192_ofb, EVP_aes_256_ofb},
        {EVP_aes_128_cfb128, EVP_aes_192_cfb128, EVP_aes_256_cfb128},
    };
    return kCiphers[mode - AesModeEcb][(nKeyBytes - 16) / 8]();
}

// OpenSSL's encryption of the same data; a failed final gives the result our layer reports.
Pass OpenSslEncrypt(const Setup& setup, const Bytes& data) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Require(context != nullptr);
    Require(EVP_EncryptInit_ex(context.get(), OpenSslCipher(setup.mode, setup.key.size()), nullptr,
                               setup.key.data(), setup.iv) == 1);
    EVP_CIPHER_CTX_set_padding(context.get(), setup.padding == AesPaddingPkcs7 ? 1 : 0);
    Pass pass;
    pass.output.resize(data.size() + 32);
    int nUpdate = 0;
    int nFinal = 0;
    Require(EVP_EncryptUpdate(context.get(), pass.output.data(), &nUpdate, data.data(),
                              static_cast<int>(data.size())) == 1);
    if (EVP_EncryptFinal_ex(context.get(), pass.output.data() + nUpdate, &nFinal) != 1) {
        pass.result = AesErrPartialBlock;
        pass.output.clear();
        return pass;
    }
    pass.output.resize(static_cast<std::size_t>(nUpdate + nFinal));
    return pass;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    Setup setup;
    setup.key.resize(provider.PickValueInArray({16u, 24u, 32u}));
    setup.mode = provider.ConsumeIntegralInRange<int>(AesModeEcb, AesModeCfb);
    setup.padding = provider.ConsumeIntegralInRange<int>(AesPaddingNone, AesPaddingPkcs7);
    provider.ConsumeData(setup.iv, sizeof setup.iv);
    provider.ConsumeData(setup.key.data(), setup.key.size());
    std::vector<std::size_t> pieces(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (std::size_t& nPiece : pieces) {
        nPiece = provider.ConsumeIntegralInRange<std::size_t>(0, 48);
    }
    const Bytes plain = provider.ConsumeRemainingBytes<unsigned char>();

    const Pass whole = RunPass(setup, true, plain, {});
    const Pass pieced = RunPiecedPass(setup, true, plain, pieces);
    Require(pieced.result == whole.result && pieced.output == whole.output);

    const Pass reference = OpenSslEncrypt(setup, plain);
    Require(whole.result == reference.result && whole.output == reference.output);

    if (whole.result == AesOk) {
        const Pass decrypted = RunPiecedPass(setup, false, whole.output, pieces);
        Require(decrypted.result == AesOk && decrypted.output == plain);
    } else {
        Require(IsBlockMode(setup.mode) && setup.padding == AesPaddingNone && plain.size() % 16);
    }

    // The same bytes read as cipher text: any result, but the same in pieces as whole.
    const Pass wholeCipher = RunPass(setup, false, plain, {});
    const Pass piecedCipher = RunPiecedPass(setup, false, plain, pieces);
    Require(piecedCipher.result == wholeCipher.result && piecedCipher.output == wholeCipher.output);
    return 0;
}
