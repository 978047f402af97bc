#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/DateTime.h"

namespace zv {

// Signed entries, for a site that wants them: the maintainer's Ed25519
// secret key signs each uploaded entry's stored name, catalog time and
// content together, so that a signature cannot be moved to another entry
// or another time; every workstation holds the public key and installs
// nothing whose signature does not match.
struct SigningSettings {
  std::string publicKey;      // base64, in the workstations' settings
  std::string secretKeyFile;  // the maintainer's: a private file
};

struct KeyPair {
  std::string publicKey;  // base64
  std::string secretKey;  // base64
};
KeyPair GenerateKeyPair();

// The signature (64 bytes) of the entry; throws Error for a key that is not
// one.
QByteArray SignEntry(const std::string& secretKey, const QString& nome, DateTime data, const QByteArray& content);
// Whether the signature is the key's over the entry; false for a key or a
// signature that is not one.
bool EntrySignedBy(const std::string& publicKey, const QString& nome, DateTime data, const QByteArray& content,
                   const QByteArray& signature);
// The signature of an entry whose content goes by in pieces.
class EntrySigner {
 public:
  EntrySigner(std::string secretKey, const QString& nome, DateTime data, unsigned long long length);
  ~EntrySigner();
  // From the beginning again (the content is read anew).
  void Restart();
  void Update(std::string_view piece);
  QByteArray Signature();

 private:
  struct State;
  std::string secretKey_;
  QString nome_;
  DateTime data_;
  unsigned long long length_;
  std::unique_ptr<State> state_;
};

// The check of an entry whose content arrives in pieces.
class EntryVerifier {
 public:
  EntryVerifier(std::string publicKey, const QString& nome, DateTime data, unsigned long long length);
  ~EntryVerifier();
  void Update(const char* piece, size_t size);
  // Whether the signature is the key's over the entry as fed.
  bool Matches(const QByteArray& signature);

 private:
  struct State;
  std::string publicKey_;
  std::unique_ptr<State> state_;
};

// Whether the text is a public key (base64 of 32 bytes).
bool IsPublicKey(const std::string& publicKey);

}  // namespace zv
