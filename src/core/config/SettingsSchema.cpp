// The settings schema built into the program: five templates, version 0 to 4
// (index = version). Each maps entry names, in order, to their type, default,
// store name ("regkey"), credential flag ("encrypt"), record template or
// folder items.
#include "core/config/SettingsSchema.h"

namespace kestrel {

namespace {

// Keep older templates as they are when the newest changes, since each describes the layout an
// older store was written in. For example, version 0 holds "left", "top", "width" and "height"
// under "ide", where version 1 has one "windowRect" list, and the "regkey" of "recentFiles" goes
// from "recent" to "File MRU". Entries without a "type" have text defaults, even "port" with "21",
// because a SettingsRecord holds only text. Version 4 paths joined by "_" match the Settings
// members, as in ide_findDialog_dir, and their defaults are repeated there, so change both
// together. Notes placed inside the literal would become part of the JSON.
const char* const SCHEMA = R"schema(
[
  {
    "version": 0,
    "ide": {
      "type": "folder",
      "desc": "IDE/MainFrame Settings",
      "editable": true,
      "items": {
        "perspective": {"defaultVal": ""},
        "sizeToGrid": {"type": "int", "defaultVal": 1},
        "left": {"type": "int", "defaultVal": -1},
        "top": {"type": "int", "defaultVal": -1},
        "width": {"type": "int", "defaultVal": -1},
        "height": {"type": "int", "defaultVal": -1}
      }
    },
    "deploy": {
      "type": "folder",
      "desc": "Deploy Settings",
      "editable": true,
      "items": {
        "name": {"defaultVal": ""},
        "password": {"defaultVal": "", "encrypt": true},
        "path": {"defaultVal": ""},
        "server": {"defaultVal": ""},
        "userName": {"defaultVal": ""},
        "user": {"type": "bool", "defaultVal": false}
      }
    },
    "recentFiles": {"type": "strList", "defaultVal": [], "regkey": "recent"}
  },
  {
    "version": 1,
    "ide": {
      "type": "folder",
      "desc": "IDE/MainFrame Settings",
      "editable": true,
      "items": {
        "perspective": {"defaultVal": ""},
        "sizeToGrid": {"type": "int", "defaultVal": 1},
        "windowRect": {"type": "intList", "defaultVal": [-1, -1, -1, -1]},
        "statusBarShown": {"type": "bool", "defaultVal": true},
        "toolboxState": {"type": "json", "defaultVal": "{}"},
        "designGrid": {"type": "bool", "defaultVal": false},
        "pwizWindowSize": {"type": "intList", "defaultVal": [-1, -1]},
        "codeWindowSize": {"type": "intList", "defaultVal": [400, 300]},
        "codeFont": {"defaultVal": "Consolas"},
        "codeFontSize": {"type": "int", "defaultVal": 11},
        "codeReverse": {"type": "bool", "defaultVal": false},
        "codeIndent": {"type": "int", "defaultVal": 2},
        "deployChooser": {"type": "int", "defaultVal": 0},
        "maximized": {"type": "bool", "defaultVal": false},
        "findDialog": {
          "type": "folder",
          "desc": "Find Dialog Settings",
          "editable": true,
          "items": {
            "matchCase": {"type": "bool", "defaultVal": false},
            "wholeWord": {"type": "bool", "defaultVal": false},
            "dir": {"type": "int", "defaultVal": 1},
            "scope": {"type": "int", "defaultVal": 0},
            "findList": {"type": "strList", "defaultVal": []},
            "replaceList": {"type": "strList", "defaultVal": []},
            "maxItems": {"type": "int", "defaultVal": 10}
          }
        },
        "precheckSyntax": {"type": "bool", "defaultVal": false},
        "openSampleDialog": {
          "type": "folder",
          "desc": "Open Sample Dialog Settings",
          "editable": true,
          "items": {
            "windowSize": {"type": "intList", "defaultVal": [550, 450]},
            "openCategories": {"type": "strList", "defaultVal": []},
            "selection": {"defaultVal": ""}
          }
        },
        "newProjectDialog": {
          "type": "folder",
          "desc": "New Project Dialog Settings",
          "editable": true,
          "items": {
            "language": {"defaultVal": "BASIC"}
          }
        }
      }
    },
    "deploy": {
      "type": "folder",
      "desc": "Deploy Settings",
      "editable": true,
      "items": {
        "servers": {
          "type": "dictList",
          "defaultVal": [],
          "template": {
            "name": {"defaultVal": ""},
            "password": {"defaultVal": "", "encrypt": true},
            "path": {"defaultVal": ""},
            "server": {"defaultVal": ""},
            "deploymode": {"defaultVal": ""},
            "userName": {"defaultVal": ""},
            "localPath": {"defaultVal": ""},
            "protocol": {"defaultVal": "ftp"},
            "port": {"defaultVal": "21"}
          }
        },
        "default": {"type": "int", "defaultVal": 0}
      }
    },
    "build": {
      "type": "folder",
      "desc": "PhoneGap Build Settings",
      "editable": true,
      "items": {
        "PhoneGapEmail": {"defaultVal": ""},
        "PhoneGapPassword": {"defaultVal": "", "encrypt": true},
        "PhoneGapAuthToken": {"defaultVal": "", "encrypt": true}
      }
    },
    "recentFiles": {"type": "strList", "defaultVal": [], "regkey": "File MRU"},
    "language": {"defaultVal": ""}
  },
  {
    "version": 2,
    "ide": {
      "type": "folder",
      "desc": "IDE/MainFrame Settings",
      "editable": true,
      "items": {
        "perspective": {"defaultVal": ""},
        "sizeToGrid": {"type": "int", "defaultVal": 1},
        "windowRect": {"type": "intList", "defaultVal": [-1, -1, -1, -1]},
        "statusBarShown": {"type": "bool", "defaultVal": true},
        "toolboxState": {"type": "json", "defaultVal": "{}"},
        "designGrid": {"type": "bool", "defaultVal": false},
        "pwizWindowSize": {"type": "intList", "defaultVal": [-1, -1]},
        "codeWindowSize": {"type": "intList", "defaultVal": [400, 300]},
        "codeFont": {"defaultVal": "Consolas"},
        "codeFontSize": {"type": "int", "defaultVal": 11},
        "codeReverse": {"type": "bool", "defaultVal": false},
        "codeIndent": {"type": "int", "defaultVal": 2},
        "deployChooser": {"type": "int", "defaultVal": 0},
        "maximized": {"type": "bool", "defaultVal": false},
        "findDialog": {
          "type": "folder",
          "desc": "Find Dialog Settings",
          "editable": true,
          "items": {
            "matchCase": {"type": "bool", "defaultVal": false},
            "wholeWord": {"type": "bool", "defaultVal": false},
            "dir": {"type": "int", "defaultVal": 1},
            "scope": {"type": "int", "defaultVal": 0},
            "findList": {"type": "strList", "defaultVal": []},
            "replaceList": {"type": "strList", "defaultVal": []},
            "maxItems": {"type": "int", "defaultVal": 10}
          }
        },
        "precheckSyntax": {"type": "bool", "defaultVal": false},
        "openSampleDialog": {
          "type": "folder",
          "desc": "Open Sample Dialog Settings",
          "editable": true,
          "items": {
            "windowSize": {"type": "intList", "defaultVal": [550, 450]},
            "openCategories": {"type": "strList", "defaultVal": []},
            "selection": {"defaultVal": ""}
          }
        },
        "newProjectDialog": {
          "type": "folder",
          "desc": "New Project Dialog Settings",
          "editable": true,
          "items": {
            "language": {"defaultVal": "BASIC"}
          }
        }
      }
    },
    "deploy": {
      "type": "folder",
      "desc": "Deploy Settings",
      "editable": true,
      "items": {
        "servers": {
          "type": "dictList",
          "defaultVal": [],
          "template": {
            "name": {"defaultVal": ""},
            "password": {"defaultVal": "", "encrypt": true},
            "path": {"defaultVal": ""},
            "server": {"defaultVal": ""},
            "deploymode": {"defaultVal": ""},
            "userName": {"defaultVal": ""},
            "key": {"defaultVal": ""},
            "localPath": {"defaultVal": ""},
            "protocol": {"defaultVal": "ftp"},
            "port": {"defaultVal": "21"}
          }
        },
        "default": {"type": "int", "defaultVal": 0}
      }
    },
    "build": {
      "type": "folder",
      "desc": "PhoneGap Build Settings",
      "editable": true,
      "items": {
        "PhoneGapEmail": {"defaultVal": ""},
        "PhoneGapPassword": {"defaultVal": "", "encrypt": true},
        "PhoneGapAuthToken": {"defaultVal": "", "encrypt": true},
        "CliCommand": {"defaultVal": "cordova emulate"},
        "CliPath": {"defaultVal": ""}
      }
    },
    "recentFiles": {"type": "strList", "defaultVal": [], "regkey": "File MRU"},
    "language": {"defaultVal": ""},
    "staticPort": {"type": "int", "defaultVal": 0},
    "tabState": {"defaultVal": "{}"},
    "paneLeft": {"type": "int", "defaultVal": 0},
    "paneRight": {"type": "int", "defaultVal": 0},
    "userToolbox": {"defaultVal": ""},
    "buildStatusDir": {"defaultVal": ""},
    "gale": {
      "type": "folder",
      "desc": "Gale Settings",
      "editable": true,
      "items": {
        "email": {"defaultVal": ""},
        "password": {"defaultVal": "", "encrypt": true},
        "disableNag": {"type": "bool", "defaultVal": false}
      }
    },
    "deployOnSave": {"type": "bool", "defaultVal": false},
    "saveOnDeploy": {"type": "bool", "defaultVal": true}
  },
  {
    "version": 3,
    "ide": {
      "type": "folder",
      "desc": "IDE/MainFrame Settings",
      "editable": true,
      "items": {
        "perspective": {"defaultVal": ""},
        "sizeToGrid": {"type": "int", "defaultVal": 1},
        "windowRect": {"type": "intList", "defaultVal": [-1, -1, -1, -1]},
        "statusBarShown": {"type": "bool", "defaultVal": true},
        "toolboxState": {"type": "json", "defaultVal": "{}"},
        "designGrid": {"type": "bool", "defaultVal": false},
        "pwizWindowSize": {"type": "intList", "defaultVal": [-1, -1]},
        "codeWindowSize": {"type": "intList", "defaultVal": [400, 300]},
        "codeFont": {"defaultVal": "Consolas"},
        "codeFontSize": {"type": "int", "defaultVal": 11},
        "codeReverse": {"type": "bool", "defaultVal": false},
        "codeIndent": {"type": "int", "defaultVal": 2},
        "deployChooser": {"type": "int", "defaultVal": 0},
        "maximized": {"type": "bool", "defaultVal": false},
        "findDialog": {
          "type": "folder",
          "desc": "Find Dialog Settings",
          "editable": true,
          "items": {
            "matchCase": {"type": "bool", "defaultVal": false},
            "wholeWord": {"type": "bool", "defaultVal": false},
            "dir": {"type": "int", "defaultVal": 1},
            "scope": {"type": "int", "defaultVal": 0},
            "findList": {"type": "strList", "defaultVal": []},
            "replaceList": {"type": "strList", "defaultVal": []},
            "maxItems": {"type": "int", "defaultVal": 10}
          }
        },
        "precheckSyntax": {"type": "bool", "defaultVal": false},
        "openSampleDialog": {
          "type": "folder",
          "desc": "Open Sample Dialog Settings",
          "editable": true,
          "items": {
            "windowSize": {"type": "intList", "defaultVal": [550, 450]},
            "openCategories": {"type": "strList", "defaultVal": []},
            "selection": {"defaultVal": ""}
          }
        },
        "newProjectDialog": {
          "type": "folder",
          "desc": "New Project Dialog Settings",
          "editable": true,
          "items": {
            "language": {"defaultVal": "JavaScript"}
          }
        }
      }
    },
    "deploy": {
      "type": "folder",
      "desc": "Deploy Settings",
      "editable": true,
      "items": {
        "servers": {
          "type": "dictList",
          "defaultVal": [],
          "template": {
            "name": {"defaultVal": ""},
            "password": {"defaultVal": "", "encrypt": true},
            "path": {"defaultVal": ""},
            "server": {"defaultVal": ""},
            "deploymode": {"defaultVal": ""},
            "userName": {"defaultVal": ""},
            "key": {"defaultVal": ""},
            "localPath": {"defaultVal": ""},
            "protocol": {"defaultVal": "ftp"},
            "port": {"defaultVal": "21"}
          }
        },
        "default": {"type": "int", "defaultVal": 0}
      }
    },
    "build": {
      "type": "folder",
      "desc": "PhoneGap Build Settings",
      "editable": true,
      "items": {
        "PhoneGapEmail": {"defaultVal": ""},
        "PhoneGapPassword": {"defaultVal": "", "encrypt": true},
        "PhoneGapAuthToken": {"defaultVal": "", "encrypt": true},
        "CliCommand": {"defaultVal": "cordova emulate"},
        "CliPath": {"defaultVal": ""},
        "BuildDownloadPath": {"defaultVal": ""},
        "GaleBuilderCertificate": {"defaultVal": "", "encrypt": true}
      }
    },
    "recentFiles": {"type": "strList", "defaultVal": [], "regkey": "File MRU"},
    "language": {"defaultVal": ""},
    "staticPort": {"type": "int", "defaultVal": 0},
    "tabState": {"defaultVal": "{}"},
    "paneLeft": {"type": "int", "defaultVal": 0},
    "paneRight": {"type": "int", "defaultVal": 0},
    "userToolbox": {"defaultVal": ""},
    "buildStatusDir": {"defaultVal": ""},
    "gale": {
      "type": "folder",
      "desc": "Gale Settings",
      "editable": true,
      "items": {
        "email": {"defaultVal": ""},
        "password": {"defaultVal": "", "encrypt": true},
        "disableNag": {"type": "bool", "defaultVal": false}
      }
    },
    "deployOnSave": {"type": "bool", "defaultVal": false},
    "saveOnDeploy": {"type": "bool", "defaultVal": true}
  },
  {
    "version": 4,
    "installId": {"defaultVal": ""},
    "ide": {
      "type": "folder",
      "desc": "IDE/MainFrame Settings",
      "editable": true,
      "items": {
        "perspective": {"defaultVal": ""},
        "sizeToGrid": {"type": "int", "defaultVal": 1},
        "windowRect": {"type": "intList", "defaultVal": [-1, -1, -1, -1]},
        "statusBarShown": {"type": "bool", "defaultVal": true},
        "toolboxState": {"type": "json", "defaultVal": "{}"},
        "designGrid": {"type": "bool", "defaultVal": false},
        "pwizWindowSize": {"type": "intList", "defaultVal": [-1, -1]},
        "codeWindowSize": {"type": "intList", "defaultVal": [400, 300]},
        "codeFont": {"defaultVal": "Consolas"},
        "codeFontSize": {"type": "int", "defaultVal": 11},
        "codeReverse": {"type": "bool", "defaultVal": false},
        "codeIndent": {"type": "int", "defaultVal": 2},
        "deployChooser": {"type": "int", "defaultVal": 0},
        "maximized": {"type": "bool", "defaultVal": false},
        "findDialog": {
          "type": "folder",
          "desc": "Find Dialog Settings",
          "editable": true,
          "items": {
            "matchCase": {"type": "bool", "defaultVal": false},
            "wholeWord": {"type": "bool", "defaultVal": false},
            "dir": {"type": "int", "defaultVal": 1},
            "scope": {"type": "int", "defaultVal": 0},
            "findList": {"type": "strList", "defaultVal": []},
            "replaceList": {"type": "strList", "defaultVal": []},
            "maxItems": {"type": "int", "defaultVal": 10}
          }
        },
        "precheckSyntax": {"type": "bool", "defaultVal": false},
        "openSampleDialog": {
          "type": "folder",
          "desc": "Open Sample Dialog Settings",
          "editable": true,
          "items": {
            "windowSize": {"type": "intList", "defaultVal": [550, 450]},
            "openCategories": {"type": "strList", "defaultVal": []},
            "selection": {"defaultVal": ""}
          }
        },
        "newProjectDialog": {
          "type": "folder",
          "desc": "New Project Dialog Settings",
          "editable": true,
          "items": {
            "language": {"defaultVal": "JavaScript"}
          }
        }
      }
    },
    "deploy": {
      "type": "folder",
      "desc": "Deploy Settings",
      "editable": true,
      "items": {
        "servers": {
          "type": "dictList",
          "defaultVal": [],
          "template": {
            "name": {"defaultVal": ""},
            "password": {"defaultVal": "", "encrypt": true},
            "path": {"defaultVal": ""},
            "server": {"defaultVal": ""},
            "deploymode": {"defaultVal": ""},
            "userName": {"defaultVal": ""},
            "key": {"defaultVal": ""},
            "localPath": {"defaultVal": ""},
            "protocol": {"defaultVal": "ftp"},
            "port": {"defaultVal": "21"}
          }
        },
        "default": {"type": "int", "defaultVal": 0}
      }
    },
    "build": {
      "type": "folder",
      "desc": "PhoneGap Build Settings",
      "editable": true,
      "items": {
        "PhoneGapEmail": {"defaultVal": ""},
        "PhoneGapPassword": {"defaultVal": "", "encrypt": true},
        "PhoneGapAuthToken": {"defaultVal": "", "encrypt": true},
        "CliCommand": {"defaultVal": "cordova emulate"},
        "CliPath": {"defaultVal": ""},
        "BuildDownloadPath": {"defaultVal": ""},
        "GaleBuilderCertificate": {"defaultVal": "", "encrypt": true},
        "PhoneGapClientId": {"defaultVal": "", "encrypt": true},
        "PhoneGapClientSecret": {"defaultVal": "", "encrypt": true},
        "GaleBuilderSharedSecret": {"defaultVal": "", "encrypt": true},
        "OpenAIApiKey": {"defaultVal": "", "encrypt": true}
      }
    },
    "recentFiles": {"type": "strList", "defaultVal": [], "regkey": "File MRU"},
    "language": {"defaultVal": ""},
    "staticPort": {"type": "int", "defaultVal": 0},
    "tabState": {"defaultVal": "{}"},
    "paneLeft": {"type": "int", "defaultVal": 0},
    "paneRight": {"type": "int", "defaultVal": 0},
    "userToolbox": {"defaultVal": ""},
    "buildStatusDir": {"defaultVal": ""},
    "gale": {
      "type": "folder",
      "desc": "Gale Settings",
      "editable": true,
      "items": {
        "email": {"defaultVal": ""},
        "password": {"defaultVal": "", "encrypt": true},
        "disableNag": {"type": "bool", "defaultVal": false}
      }
    },
    "deployOnSave": {"type": "bool", "defaultVal": false},
    "saveOnDeploy": {"type": "bool", "defaultVal": true},
    "updateServer": {"defaultVal": ""},
    "helpWiki": {"defaultVal": ""},
    "helpForum": {"defaultVal": ""},
    "helpBlog": {"defaultVal": ""},
    "helpWebsite": {"defaultVal": ""},
    "helpVideos": {"defaultVal": ""},
    "helpVideosArabic": {"defaultVal": ""},
    "galeServer": {"defaultVal": ""},
    "galeBuilderServer": {"defaultVal": ""},
    "galeBuilderWeb": {"defaultVal": ""},
    "chatServer": {"defaultVal": "https://api.openai.com/v1"}
  }
]
)schema";

}  // namespace

// Builds a new string from the literal on each call, so a caller can change its copy without
// affecting later calls. As the default argument of Settings::getInstance it is evaluated on each
// call that omits the schema, and passing another text replaces it for that call. The text is
// handed over unparsed: the compiler sees only a string, so a misplaced comma or bracket in the
// templates shows up when the JSON is parsed at run time. The line breaks just inside the raw
// string delimiters are part of the result, and JSON treats them as insignificant whitespace.
std::string SettingsSchemaText() { return SCHEMA; }

}  // namespace kestrel
