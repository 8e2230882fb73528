{
	"patcher": {
		"fileversion": 1,
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "lb",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "loadbang"
				}
			},
			{
				"box": {
					"id": "ghost",
					"maxclass": "newobj",
					"numinlets": 3,
					"numoutlets": 2,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "nosuchthing 1 2"
				}
			},
			{
				"box": {
					"id": "m",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						200,
						60,
						60.0,
						22.0
					],
					"text": "still here"
				}
			},
			{
				"box": {
					"id": "pr",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						200,
						100,
						60.0,
						22.0
					],
					"text": "print unknown"
				}
			},
			{
				"box": {
					"id": "ui",
					"maxclass": "jit.pwindow",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						300,
						20,
						60.0,
						22.0
					]
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"lb",
						0
					],
					"destination": [
						"ghost",
						2
					]
				}
			},
			{
				"patchline": {
					"source": [
						"ghost",
						1
					],
					"destination": [
						"pr",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"lb",
						0
					],
					"destination": [
						"m",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"m",
						0
					],
					"destination": [
						"pr",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"ui",
						0
					],
					"destination": [
						"ghost",
						0
					]
				}
			}
		]
	}
}