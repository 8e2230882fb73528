{
  "patcher": {
    "boxes": [
      {
        "box": {
          "id": "obj-1",
          "maxclass": "newobj",
          "text": "sig~ 0.5",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            20,
            20,
            60,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-2",
          "maxclass": "ezdac~",
          "varname": "audio",
          "numinlets": 2,
          "numoutlets": 0,
          "patching_rect": [
            20,
            60,
            45,
            45
          ]
        }
      },
      {
        "box": {
          "id": "obj-3",
          "maxclass": "message",
          "text": "go",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            120,
            20,
            30,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-4",
          "maxclass": "newobj",
          "text": "print clicked",
          "numinlets": 1,
          "numoutlets": 0,
          "patching_rect": [
            120,
            60,
            80,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-5",
          "maxclass": "toggle",
          "varname": "onoff",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            220,
            20,
            24,
            24
          ]
        }
      },
      {
        "box": {
          "id": "obj-6",
          "maxclass": "button",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            260,
            20,
            24,
            24
          ]
        }
      },
      {
        "box": {
          "id": "obj-7",
          "maxclass": "number",
          "varname": "count",
          "numinlets": 1,
          "numoutlets": 2,
          "patching_rect": [
            300,
            20,
            50,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-8",
          "maxclass": "flonum",
          "numinlets": 1,
          "numoutlets": 2,
          "patching_rect": [
            360,
            20,
            50,
            22
          ]
        }
      }
    ],
    "lines": [
      {
        "patchline": {
          "source": [
            "obj-1",
            0
          ],
          "destination": [
            "obj-2",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-1",
            0
          ],
          "destination": [
            "obj-2",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-3",
            0
          ],
          "destination": [
            "obj-4",
            0
          ]
        }
      }
    ]
  }
}
