// The project's deploy password and its page's signing passwords live in the
// credential store, not in the project file: a project file is meant to be
// shared and committed. They are filed under "projects/{id}/{field}", where
// the id is the project's own `secretsId` (32 hex digits, saved in the
// project file, made when a first password is kept): it moves with the
// folder, and Save As gives the new copy an id of its own.
#pragma once
#include <string>
#include <vector>

namespace kestrel {

class TarnObject;
class IHost;

// The project's id in the credential store, or "" when it has none (or the
// file's is not one of ours).
std::string ProjectSecretsId(const TarnObject& project);
// Save As: the copy gets a new id at its first save, which files the
// passwords the project holds under it; the original keeps its own.
void RenewProjectSecretsId(TarnObject& project);
// After opening: the page's stored passwords come back into its fields (a
// field that still holds an older file's value keeps it). The deploy
// password stays in the store and is read when needed.
void LoadProjectSecrets(TarnObject& project);

// The password of the project's own deploy location: the value the project
// holds (read from an older file, or just entered), else the stored one.
std::string ProjectDeployPassword(const TarnObject& project);

// Sets the password of the project's own location: the credential store
// keeps it (an empty one removes it) and the project holds none. Answers false when
// the store cannot be reached; the password then lasts for this session only
// and never reaches the project file.
bool SetProjectDeployPassword(TarnObject& project, const std::string& password);

// The page's fields that hold signing passwords (keystore, key, certificates).
const std::vector<std::string>& PageSecretFields();
// One of them: the value the page holds, else the stored one.
std::string ProjectPageSecret(const TarnObject& project, const std::string& field);

// While it lives, the project's deploy_password and the page's signing
// passwords are empty, after each value was written to the credential store
// (an emptied one is removed from it). When the store cannot be reached the
// values are kept for this session only and the host is told, once per
// project; the file never holds them.
class ProjectSecretsForSave {
 public:
  ProjectSecretsForSave(TarnObject& project, IHost* host);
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
