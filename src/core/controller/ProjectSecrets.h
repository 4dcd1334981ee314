// The project's deploy password and its page's signing passwords live in the
// credential store, not in the project file: a project file is meant to be
// shared and committed. They are filed under "projects/{id}/{field}", where
// the id is the project's own `secretsId` (32 hex digits, saved in the
// project file, made when a first password is kept): it moves with the
// folder, and Save As gives the new copy an id of its own.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class TarnObject;
class IHost;

// The project's id in the credential store, or "" when it has none (or the
// file's is not one of ours).
std::string ProjectSecretsId(const TarnObject& project);

// The page's fields that hold signing passwords (keystore, key, certificates).
const std::vector<std::string>& PageSecretFields();

// What a session knows of the projects' passwords beside the credential
// store: those the store could not take (kept until the program ends, never
// in a project file), the store entries known to hold one, and the projects
// whose user was told. The controller owns one.
class ProjectSecrets {
 public:
  // Save As: the copy gets a new id at its first save, which files the
  // passwords the project holds under it; the original keeps its own.
  void RenewId(TarnObject& project);
  // After opening: the page's stored passwords come back into its fields (a
  // field that still holds an older file's value keeps it). The deploy
  // password stays in the store and is read when needed.
  void Load(TarnObject& project);

  // The password of the project's own deploy location: the value the project
  // holds (read from an older file, or just entered), else the stored one.
  std::string DeployPassword(const TarnObject& project) const;
  // Sets the password of the project's own location: the credential store
  // keeps it (an empty one removes it) and the project holds none. Answers
  // false when the store cannot be reached; the password then lasts for this
  // session only and never reaches the project file.
  bool SetDeployPassword(TarnObject& project, const std::string& password);
  // A page's signing password: the value the page holds, else the stored one.
  std::string PageSecret(const TarnObject& project, const std::string& field) const;

 private:
  friend class ProjectSecretsForSave;
  // Writes one password to the store (an empty one removes a known entry);
  // answers false when the store refused it, which then keeps it for the session.
  bool Keep(const std::string& id, const std::string& field, const std::string& value);
  std::string Stored(const TarnObject& project, const TarnObject& holder, const std::string& field) const;

  std::map<std::string, std::string> session_;  // by store key
  std::set<std::string> known_;                 // store keys
  std::set<std::string> told_;                  // project ids
};

// While it lives, the project's deploy_password and the page's signing
// passwords are empty, after each value was written to the credential store
// (an emptied one is removed from it). When the store cannot be reached the
// values are kept for this session only and the host is told, once per
// project; the file never holds them.
class ProjectSecretsForSave {
 public:
  ProjectSecretsForSave(ProjectSecrets& secrets, TarnObject& project, IHost* host);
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
