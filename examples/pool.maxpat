{
  "patcher": {
    "fileversion": 1,
    "boxes": [
      {
        "box": {
          "id": "obj-1",
          "maxclass": "newobj",
          "text": "loadbang",
          "patching_rect": [
            30,
            30,
            100,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-2",
          "maxclass": "message",
          "text": "loadpatch voice 277.18 0.12 2, loadpatch voice 329.63 0.12 1, loadpatch voice 440 0.08 2",
          "patching_rect": [
            140,
            30,
            100,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-3",
          "maxclass": "newobj",
          "text": "phasor~ 0.25",
          "patching_rect": [
            250,
            30,
            100,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-4",
          "maxclass": "newobj",
          "text": "patchpool~ voice declareio 1 2 1 0 2 args 220 0.15 1",
          "patching_rect": [
            360,
            30,
            100,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-5",
          "maxclass": "newobj",
          "text": "dac~ 1 2",
          "patching_rect": [
            30,
            90,
            100,
            22
          ]
        }
      },
      {
        "box": {
          "id": "obj-6",
          "maxclass": "comment",
          "text": "four voices in a patchpool~ on two threads, swelling with the ramp",
          "patching_rect": [
            140,
            90,
            100,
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
            "obj-2",
            0
          ],
          "destination": [
            "obj-4",
            0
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
      },
      {
        "patchline": {
          "source": [
            "obj-4",
            0
          ],
          "destination": [
            "obj-5",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-4",
            1
          ],
          "destination": [
            "obj-5",
            1
          ]
        }
      }
    ]
  }
}