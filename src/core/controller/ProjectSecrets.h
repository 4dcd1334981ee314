// The project's deploy password and its page's signing passwords live in the
// credential store, keyed by the project's uuid, not in the project file: a
// project file is meant to be shared and committed.
#pragma once
#include <string>
#include <vector>

namespace kestrel {

class TarnObject;

// The password of the project's own deploy location: the value the project
// holds (read from an older file, or just entered), else the stored one.
std::string ProjectDeployPassword(const TarnObject& project);

// Sets the password of the project's own location: the credential store
// keeps it (an empty one removes it) and the project holds none. Answers
// false when the store cannot be reached; the password then lasts for this
// session only and never reaches the project file.
bool SetProjectDeployPassword(TarnObject& project, const std::string& password);

// The page's fields that hold signing passwords (keystore, key, certificates).
const std::vector<std::string>& PageSecretFields();
// One of them: the value the page holds, else the stored one.
std::string ProjectPageSecret(const TarnObject& project, const std::string& field);

// While it lives, the project's deploy_password and the page's signing
// passwords are empty, after each value was written to the credential store
// (write before the file loses it). When the store cannot be reached a
// password read from an older file stays in it, so that none is lost.
class ProjectSecretsForSave {
 public:
  explicit ProjectSecretsForSave(TarnObject& project);
  ~ProjectSecretsForSave();
  ProjectSecretsForSave(const ProjectSecretsForSave&) = delete;
  ProjectSecretsForSave& operator=(const ProjectSecretsForSave&) = delete;

 private:
  struct Held {
    TarnObject* holder;
    std::string field;
    std::string value;
  };
  std::vector<Held> held_;
};

}  // namespace kestrel
