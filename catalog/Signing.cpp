/*
 * Signs and checks catalog entries with libsodium's streamed Ed25519, keeping keys as base64 text.
 * EntrySigner and EntryVerifier both feed the same head (stored name, time in milliseconds,
 * content length) before any content, so a signature matches only the same three values and bytes.
 * Content goes in through Update, piece by piece, and Signature or Matches then finishes the
 * state. Restart resets the signer for a new reading of the content.
 */
#include "catalog/Signing.h"

#include <sodium.h>

#include <vector>

#include "system/Errors.h"

namespace zv {
namespace {

void Ready() {
  // The function-local static runs sodium_init on the first call only; a failed start is kept, so
  // every later call throws.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Error("The signing library cannot start");
}

std::string Base64(const unsigned char* bytes, size_t n) {
  // The encoded length counts a terminating NUL, which the resize below drops.
  std::string text(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

std::optional<std::vector<unsigned char>> FromBase64(const std::string& text, size_t expected) {
  // The output buffer is exactly the expected size, so longer input fails the decode and shorter
  // input fails the n check; whitespace in the text is skipped.
  std::vector<unsigned char> bytes(expected);
  size_t n = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &n, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      n != expected) {
    return std::nullopt;
  }
  return bytes;
}

// What is signed: the three parts, each told apart from the next, so that
// no part can be shifted into another; the content follows the head.
void FeedHead(crypto_sign_state& state, const QString& nome, DateTime data, unsigned long long length) {
  // Each variable part ends in a NUL, and the length comes before the content, so the content
  // stream cannot stand in for part of the head.
  const QByteArray head = "zeredavarudeze entry v1\n" + nome.toUtf8() + '\0' +
                          QByteArray::number(static_cast<qlonglong>(data.Milliseconds())) + '\0' +
                          QByteArray::number(length) + '\0';
  crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(head.constData()),
                     static_cast<unsigned long long>(head.size()));
}

}  // namespace

KeyPair GenerateKeyPair() {
  Ready();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  KeyPair pair{Base64(pk, sizeof pk), Base64(sk, sizeof sk)};
  // Only the raw secret bytes are wiped; the pair returned still holds the base64 text.
  sodium_memzero(sk, sizeof sk);
  return pair;
}

bool IsPublicKey(const std::string& publicKey) {
  Ready();
  return FromBase64(publicKey, crypto_sign_PUBLICKEYBYTES).has_value();
}

struct EntrySigner::State {
  crypto_sign_state sign;
};

EntrySigner::EntrySigner(std::string secretKey, const QString& nome, DateTime data, unsigned long long length)
    : secretKey_(std::move(secretKey)), nome_(nome), data_(data), length_(length), state_(std::make_unique<State>()) {
  Ready();
  // The constructor is the only place the key is checked, so Signature can dereference its decode
  // without testing it.
  if (!FromBase64(secretKey_, crypto_sign_SECRETKEYBYTES)) throw Error("The signing key is not an Ed25519 secret key");
  Restart();
}

EntrySigner::~EntrySigner() = default;

void EntrySigner::Restart() {
  crypto_sign_init(&state_->sign);
  FeedHead(state_->sign, nome_, data_, length_);
}

void EntrySigner::Update(std::string_view piece) {
  crypto_sign_update(&state_->sign, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

QByteArray EntrySigner::Signature() {
  // The key is decoded again on each call and wiped afterwards, so its raw bytes exist only during
  // the call.
  auto sk = FromBase64(secretKey_, crypto_sign_SECRETKEYBYTES);
  QByteArray signature(crypto_sign_BYTES, '\0');
  crypto_sign_final_create(&state_->sign, reinterpret_cast<unsigned char*>(signature.data()), nullptr, sk->data());
  sodium_memzero(sk->data(), sk->size());
  return signature;
}

struct EntryVerifier::State {
  crypto_sign_state sign;
};

EntryVerifier::EntryVerifier(std::string publicKey, const QString& nome, DateTime data, unsigned long long length)
    : publicKey_(std::move(publicKey)), state_(std::make_unique<State>()) {
  Ready();
  crypto_sign_init(&state_->sign);
  FeedHead(state_->sign, nome, data, length);
}

EntryVerifier::~EntryVerifier() = default;

void EntryVerifier::Update(const char* piece, size_t size) {
  crypto_sign_update(&state_->sign, reinterpret_cast<const unsigned char*>(piece), size);
}

bool EntryVerifier::Matches(const QByteArray& signature) {
  const auto pk = FromBase64(publicKey_, crypto_sign_PUBLICKEYBYTES);
  // A malformed key or a signature of the wrong length returns false rather than throwing, unlike
  // the signer.
  if (!pk || signature.size() != crypto_sign_BYTES) return false;
  QByteArray copy = signature;
  return crypto_sign_final_verify(&state_->sign, reinterpret_cast<unsigned char*>(copy.data()), pk->data()) == 0;
}

QByteArray SignEntry(const std::string& secretKey, const QString& nome, DateTime data, const QByteArray& content) {
  EntrySigner signer(secretKey, nome, data, static_cast<unsigned long long>(content.size()));
  signer.Update(std::string_view(content.constData(), static_cast<size_t>(content.size())));
  return signer.Signature();
}

bool EntrySignedBy(const std::string& publicKey, const QString& nome, DateTime data, const QByteArray& content,
                   const QByteArray& signature) {
  EntryVerifier verifier(publicKey, nome, data, static_cast<unsigned long long>(content.size()));
  verifier.Update(content.constData(), static_cast<size_t>(content.size()));
  return verifier.Matches(signature);
}

}  // namespace zv
